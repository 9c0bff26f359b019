// A loadable file without the module's exports, for the loader's refusals.
extern "C" int notTheModule() { return 0; }
