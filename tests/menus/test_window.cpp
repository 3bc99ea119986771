#include "tests/menus/test_window.h"

#include "foundation/executive/events.h"
#include "menus/windows/messages.h"
#include "tests/support/process.h"

namespace korva::test {

TestWindow::TestWindow()
{
    p2vLibInit();
    for (vr_channel* channel : {&requests, &commands, &output})
        create_x("TWIN", 0, 0, &channel->exchange);
    current = true;
    processName = "TWAa";
    user_.permissions[0].application = -1;
    login = &user_;
}

void TestWindow::type(std::string_view keys)
{
    for (const unsigned char key : keys)
        send_x(commands.exchange, toMessage(menus::vr_window_command{.command = menus::Command::key, .value = key}));
}

void TestWindow::run(const std::function<void()>& body)
{
    const Pid filter = startProcess("TFLT", 200, [this] { serveOutput(); });
    const Pid master = startProcess("TMST", 200, [this] {
        for (p2vMsg request{}; req_x(requests.exchange, &request, kWait, kNoTimeLimit) == p2vStatus::ok;)
            type("\f");
    });
    runProcess(processName, 200, body);
    delete_p(filter);
    delete_p(master);
}

void TestWindow::serveOutput()
{
    for (p2vMsg message{}; req_x(output.exchange, &message, kWait, kNoTimeLimit) == p2vStatus::ok;) {
        const auto request = fromMessage<menus::vr_output_request>(message);
        const std::string text(request.text ? static_cast<const char*>(request.text.get()) : "", request.length);
        written += text;
        if (request.column > 0 && !text.starts_with('\033')) {
            std::string& line = screen_.at(request.row);
            line.resize(std::max<std::size_t>(line.size(), request.column), ' ');
            line.replace(request.column - 1, text.size(), text);
        }
        signal_v(request.requester, menus::kOutputDone);
    }
}

std::string TestWindow::row(int number) const
{
    return screen_[number].substr(0, screen_[number].find_last_not_of(' ') + 1);
}

} // namespace korva::test
