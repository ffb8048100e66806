#include "ui/application.h"

int main(int argc, char** argv) {
    tessera::Application application(argc, argv);
    return application.run();
}
