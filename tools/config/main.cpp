#include "tools/config/configuration.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Refuses, before anything is written, an output that cannot become the file, or that is one of the files it is made
/// from.
void checkOutput(const fs::path& output, const make_config::Configuration& configuration)
{
    std::error_code error;
    if (fs::is_directory(output, error))
        throw make_config::Error(output.string() + ": is a folder; -o names the file to write");
    // The file is replaced by renaming, which would put a plain file in place of a device or a pipe.
    if (fs::exists(output, error) && !fs::is_regular_file(output, error))
        throw make_config::Error(output.string() + ": is no plain file; -o names the file to write");
    for (const fs::path& input : configuration.files) {
        if (fs::equivalent(output, input, error)) {
            const char* role = input == configuration.files.front() ? "the description" : "an included file";
            throw make_config::Error(output.string() + ": is " + role + " too, and would be overwritten");
        }
    }
}

[[noreturn]] void failWriting(const fs::path& output, int error)
{
    throw make_config::Error("cannot write " + output.string() + ": " + std::strerror(error));
}

bool writeAll(int descriptor, const std::string& content)
{
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t written = ::write(descriptor, content.data() + done, content.size() - done);
        if (written < 0 && errno != EINTR)
            return false;
        done += written > 0 ? written : 0;
    }
    return true;
}

/// Written under a name of its own beside the output and renamed once whole, so that a failure leaves the file that
/// was there before.
void writeFile(const fs::path& output, const std::string& content)
{
    // A file size limit then fails the write instead of ending the program with the half-written file in place.
    std::signal(SIGXFSZ, SIG_IGN);
    const fs::path folder = output.has_parent_path() ? output.parent_path() : ".";
    std::string unfinished = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
    const int descriptor = ::mkstemp(unfinished.data());
    if (descriptor < 0)
        failWriting(output, errno);

    const mode_t mask = ::umask(0);
    ::umask(mask);
    const bool whole = writeAll(descriptor, content) && ::fchmod(descriptor, 0666 & ~mask) == 0;
    const int error = errno;
    if (::close(descriptor) != 0 || !whole || ::rename(unfinished.c_str(), output.c_str()) != 0) {
        const int cause = whole ? errno : error;
        ::unlink(unfinished.c_str());
        failWriting(output, cause);
    }
}

void run(const std::string& description, const std::string& output, bool binary)
{
    const make_config::Configuration configuration = make_config::readDescription(description);
    checkOutput(output, configuration);
    const make_config::Bytes image = make_config::buildImage(configuration);
    writeFile(output, binary ? std::string(image.begin(), image.end()) : make_config::toSRecords(image));
}

} // namespace

int main(int argc, char** argv)
try {
    std::string description;
    std::string output;
    bool binary = false;
    CLI::App app("Builds a controller's configuration from a description.");
    app.add_option("DESCRIPTION", description, "The description")->required();
    app.add_option("-o,--output", output, "The file to write, such as device.shx")->required();
    app.add_flag("--binary", binary, "Write the bare image in place of S-records");
    CLI11_PARSE(app, argc, argv);

    run(description, output, binary);
    return 0;
} catch (const std::exception& error) {
    std::cerr << "make-config: " << error.what() << '\n';
    return 1;
}
