/*
 * Defines the single FlashState that module1.h declares extern.
 */
#include "module1.h"

FlashState Module1;
