#include "tools/config/configuration.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

namespace {

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream file(path, std::ios::binary);
    file << content;
    file.close();
    if (!file)
        throw make_config::Error("cannot write " + path);
}

void run(const std::string& description, const std::string& output, bool binary)
{
    const make_config::Bytes image = make_config::buildImage(make_config::readDescription(description));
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
