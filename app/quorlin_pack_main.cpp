// quorlin-pack: the content tool. All the work is in content/pack so tests run it in-process.
#include "content/pack/PackTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    Quorlin::Pack::PackTool tool;
    return tool.Run(args, std::cout, std::cerr);
}
