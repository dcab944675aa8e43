/*
 * Runs the application object and returns its exit code.
 */
#include "core/ui/orvane_app.h"

int main(int argc, char** argv)
{
    COrvaneApp app(argc, argv);
    return app.Run();
}
