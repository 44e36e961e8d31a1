// scenefile: our own scene-file tool.
//   scenefile build <description.json> <out.scnb>   writes the scene file a JSON description
//                                                   gives (SceneJson.h describes it)
//   scenefile dump <file.scnb>                      prints a scene file as such a description
//   scenefile seeds <directory>                     writes the reader's fuzzing seeds

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/scenefile/SceneFuzzSeeds.h"
#include "tools/scenefile/SceneJson.h"

namespace {

bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int usage() {
    std::cerr << "usage: scenefile build <description.json> <out.scnb>\n"
                 "       scenefile dump <file.scnb>\n"
                 "       scenefile seeds <directory>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    std::string input;
    std::string error;

    if (command == "build" && argc == 4) {
        scenetool::Document document;
        if (!readFile(argv[2], input)) {
            std::cerr << "scenefile: cannot read " << argv[2] << "\n";
            return 1;
        }
        if (!scenetool::documentFromJson(input, document, error)) {
            std::cerr << "scenefile: " << argv[2] << ": " << error << "\n";
            return 1;
        }
        if (!writeFile(argv[3], scenetool::encode(document))) {
            std::cerr << "scenefile: cannot write " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "dump" && argc == 3) {
        std::string json;
        if (!readFile(argv[2], input)) {
            std::cerr << "scenefile: cannot read " << argv[2] << "\n";
            return 1;
        }
        if (!scenetool::dumpToJson(input, json, error)) {
            std::cerr << "scenefile: " << argv[2] << ": " << error << "\n";
            return 1;
        }
        std::cout << json << "\n";
        return 0;
    }
    if (command == "seeds" && argc == 3) {
        for (const scenetool::NamedFile& seed : scenetool::fuzzSeeds()) {
            if (!writeFile(std::string(argv[2]) + "/" + seed.name, seed.bytes)) {
                std::cerr << "scenefile: cannot write into " << argv[2] << "\n";
                return 1;
            }
        }
        return 0;
    }
    return usage();
}
