// Moriso: start-up and shutdown.

#include "qt/application.h"
#include "qt/main_window.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (!moriso::displayNamed()) {
        std::fprintf(stderr, "%s\n", moriso::noDisplayMessage());
        return 1;
    }
    moriso::prepareEnvironment();
    moriso::Application app(argc, argv);
    int code = 0;
    {
        moriso::MainWindow window(app.failures());
        window.showFirst();
        code = app.exec();
        window.shutdown();
    }
    return code;
}
