// zorvalith-bank-sheet: renders every factory preset and prints the table of its measures.
#include "banksheet.h"

#include "error.h"
#include "module.h"
#include "platform.h"
#include "version.h"

#include <cstdio>
#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
  // Help is recognized only as the sole argument; with a second one, "--help" would be taken for
  // TABLE.
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << "usage: zorvalith-bank-sheet TABLE FOLDER\n"
                 "Renders each preset of the bank table TABLE from its .vstpreset file in FOLDER with the\n"
                 "bundle built next to this program (one note 60 at velocity 0.8, 6 s at 48000 Hz) and\n"
                 "prints a Markdown page with the table of its peak, time to fall 60 dB, spectral\n"
                 "centroid over the first second and tremolo rate. Exit status: 0 on success, 1 on\n"
                 "failure, 2 for a bad command line.\n";
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "zorvalith-bank-sheet: expected TABLE and FOLDER (see --help)\n");
    return 2;
  }
  try {
    // The table is read before the module is loaded, so a mistake in it is reported without
    // rendering anything.
    auto presets = Bank::readBankTable(argv[1]);
    // The bundle is looked up next to the executable, whatever the working directory is.
    auto module = VstHost::Module::load(VstHost::executablePath().parent_path() / Steinberg::Synth::Product::moduleFileName);
    // The page is complete before its first character is printed, so a failed measurement leaves
    // standard output empty.
    std::cout << Bank::sheetPage(Bank::measureBank(*module, presets, argv[2]));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zorvalith-bank-sheet: %s\n", error.what());
    return 1;
  }
}
