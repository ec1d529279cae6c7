// kelvra: the simulator with its windows.
#include "kelvra/shell/qt_application.h"

int main(int argc, char** argv) {
    return kelvra::RunKelvra(argc, argv);
}
