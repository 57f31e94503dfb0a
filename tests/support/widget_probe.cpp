// Compiled with retail_core's include path: this must fail to build.
#include <QtWidgets/QWidget>

int probe() { return sizeof(QWidget); }
