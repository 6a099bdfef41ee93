/*
 * Entry point; all start-up work runs inside app_main.
 */
#include "startup/run.h"

int main() { quillet::app_main(); }
