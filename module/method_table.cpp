#include "module/method_table.h"

// Line 2 is a free comment; lines that begin with "--" declare nothing.
const char kMethodTable[] =
    "xtra stashBox\n"
    "-- stashBox: keeps any Lingo value in a file and reads it back\n"
    "* savePropsToDisk string fileName, any value, * -- "
    "optional propList with the following entries:\n"
    "--                #type: fileType       Mac filetype (Mac-only)\n"
    "--                #creator: creator     Mac file creator (Mac-only)\n"
    "--                #prefsFolder: true    save the file to the OS prefs folder\n"
    "* loadPropsFromDisk string fileName, * -- \n"
    "* stashBoxGetError integer error -- \n"
    " --returns error description";
