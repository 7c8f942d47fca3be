// tavrel-manager-icon SIZE FILE.png: writes the manager's window icon, drawn at SIZE pixels, for the
// desktop's icon theme (a build step; not installed).
#include "manager/Icons.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tavrel-manager-icon SIZE FILE.png\n", stderr);
        return 2;
    }
    const int size = std::stoi(argv[1]);
    const QImage picture = RenderIcon(102, size);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "tavrel-manager-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
