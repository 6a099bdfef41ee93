#include "lib/run.h"

int main() { quillet::app_main(); }
