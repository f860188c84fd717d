#pragma once

// Seconds of the monotonic clock; the time base of key events and takes.
double systemUptime();
