# Third-party libraries, all from Debian's packages.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
