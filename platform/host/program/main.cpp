#include "platform/host/board/settings.h"
#include "platform/host/program/factory.h"
#include "platform/host/program/run.h"

#include <CLI/CLI.hpp>

#include <regex>

namespace {

CLI::Validator matching(const char* pattern, const std::string& expected)
{
    return {[=](const std::string& text) {
                return std::regex_match(text, std::regex(pattern)) ? "" : "'" + text + "' is not " + expected;
            },
            ""};
}

CLI::App* addInit(CLI::App& program, host::FactoryOrder& order)
{
    CLI::App* init = program.add_subcommand("init", "Make a controller as it leaves the factory, with old firmware");
    init->add_option("DIR", order.directory, "Where the board keeps its state")->required()->type_name("");
    init->add_option("--bsp-rev", order.bspRevision, "The board-support revision of its kernel")
        ->check(matching(R"(\d\.\d/\d)", "a revision such as 1.6/2"))
        ->type_name("REV")
        ->capture_default_str();
    init->add_flag("--no-pmc", order.withoutCard, "Leave out the expansion card");
    return init;
}

void addSettings(CLI::App& run)
{
    const auto setPorts = [](const std::vector<int>& ports) {
        if (ports[0] == ports[1])
            throw CLI::ValidationError("--ssh-ports", "the two ports must differ");
        host::overrideSetting("ssh.ports", std::to_string(ports[0]) + ',' + std::to_string(ports[1]));
    };
    run.add_option_function<std::vector<int>>("--ssh-ports", setPorts, "Loopback ports for the menus and for the shell")
        ->delimiter(',')
        ->expected(2)
        ->allow_extra_args(false)
        ->check(CLI::Range(1, UINT16_MAX).description(""))
        ->option_text("A,B");

    const auto setEach = [](const std::vector<std::string>& assignments) {
        for (const std::string_view assignment : assignments) {
            const auto equals = assignment.find('=');
            host::overrideSetting(assignment.substr(0, equals), assignment.substr(equals + 1));
        }
    };
    run.add_option_function<std::vector<std::string>>("--set", setEach, "Override a line of board.ini (repeatable)")
        ->allow_extra_args(false)
        ->check(matching(R"(\w+\.\w+=.*)", "of the form section.key=value"))
        ->option_text("SECTION.KEY=VALUE");
}

void addRun(CLI::App& program, host::RunOptions& options)
{
    CLI::App* run = program.add_subcommand("run", "Power on. The console is this terminal; Ctrl-] powers off");
    run->add_option("DIR", options.directory, "A directory that 'init' has made")->required()->type_name("");
    run->add_flag("--fast", options.fast, "Skip the time in which every task waits");
    run->add_option("--cut-power-at", options.cutPowerAt, "Cut the power during the Nth change to storage, and exit 75")
        ->check(matching("[1-9][0-9]{0,8}", "a number from 1 on"))
        ->option_text("N");
    run->add_flag("--shell", options.shell, "Press Ctrl-E, so that the maintenance shell starts");
    run->add_flag("--applications", options.applications, "As --shell, and then run the application starter");
    run->add_option("--module", options.modules, "Load another application module (repeatable)")
        ->allow_extra_args(false)
        ->check(CLI::ExistingFile)
        ->option_text("FILE");
    addSettings(*run);
}

int execute(int argc, char** argv)
{
    CLI::App program("A simulated KORVA controller", "korva-board");
    host::FactoryOrder order;
    host::RunOptions options;
    const CLI::App* init = addInit(program, order);
    addRun(program, options);
    program.require_subcommand(1);
    try {
        program.parse(argc, argv);
    } catch (const CLI::Success& request) {
        return program.exit(request);
    }

    if (!init->parsed())
        return host::runBoard(options);
    host::makeBoard(order);
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return execute(argc, argv);
    } catch (const std::exception& error) {
        host::complain(error.what());
        return host::kExitBadRequest;
    }
}
