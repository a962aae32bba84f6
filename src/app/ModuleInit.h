// The sixteen module initialisers the start routine runs, in their order,
// before the main window exists.
#pragma once

#include <array>

struct ModuleInitialiser {
    const char* name;
    void (*run)();
};

extern const std::array<ModuleInitialiser, 16> kModuleInitialisers;

// Runs every initialiser in table order.
void RunModuleInitialisers();

// The thumbnail-button routine that does nothing.
void NoOpCallback(int);
// Points the three thumbnail-button routines at NoOpCallback.
void InitCallbackTable();
