#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

namespace tvtest {

// A test peer written in Python (run by Debian's /usr/bin/python3): started with its arguments,
// ready once it has printed "ready" on its standard output, stopped with the object.
class PythonPeer {
public:
    PythonPeer(const std::string& script, const std::vector<std::string>& arguments);
    ~PythonPeer();
    PythonPeer(const PythonPeer&) = delete;
    PythonPeer& operator=(const PythonPeer&) = delete;

private:
    pid_t pid_ = -1;
};

}  // namespace tvtest
