#pragma once
// The exit statuses of the command line live beside the result type they are made from.

#include "io/result.h"
