#include <iostream>

#include "run_cli.h"

int main(int argc, char** argv) { return frame_report::run_cli(argc, argv, std::cout, std::cerr); }
