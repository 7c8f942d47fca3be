#include "common/Exception.h"

#include <iostream>

int main() {
    std::wcout << L"Tavrel service\n";
    return 0;
}
