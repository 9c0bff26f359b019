// save_values VALUES FOLDER: saves each line of value text in VALUES
// through the module, as the host program of this build (the module from
// beside the program, or the one linked into a WebAssembly program), into
// FOLDER/N.sbx for the Nth line from 1; a value that the module refuses
// gives FOLDER/N.refused holding the result code. The same program built
// for two platforms must leave the same files.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "client/session/session.h"
#include "hostsim/loader/module_loader.h"
#include "hostsim/values/held_value.h"
#include "valuetext/parse_error.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: save_values VALUES FOLDER\n";
    return 2;
  }
  std::ifstream values(argv[1]);
  if (!values) {
    std::cerr << "save_values: cannot read " << argv[1] << "\n";
    return 2;
  }
  client::Session session;
  if (const client::Outcome opened = session.open(loader::ModuleBesideExecutable()); !opened.ok()) {
    std::cerr << "save_values: " << opened.fault << "\n";
    return 3;
  }
  hostsim::Host& host = session.host();
  std::string line;
  for (int number = 1; std::getline(values, line); ++number) {
    const std::string base = std::string(argv[2]) + "/" + std::to_string(number);
    hostsim::HeldValue name(host), value(host);
    *name.slot() = host.makeString(base + ".sbx");
    try {
      *value.slot() = host.parse(line, valuetext::ZeroBytes::kRefused);
    } catch (const valuetext::ParseError& e) {
      std::cerr << "save_values: line " << number << ": " << e.what() << "\n";
      return 2;
    }
    const HostValue args[] = {name.get(), value.get()};
    hostsim::LingoResult result(host);
    if (const client::Outcome ran = session.call("savePropsToDisk", args, &result); !ran.ok()) {
      std::cerr << "save_values: line " << number << ": " << ran.fault << "\n";
      return 3;
    }
    if (result.failed()) std::ofstream(base + ".refused") << *result.failureCode << "\n";
  }
  return 0;
}
