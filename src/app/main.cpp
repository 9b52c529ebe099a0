#include "platform/Log.h"

int main() {
    orbitune::Log::Info("orbitune");
    return 0;
}
