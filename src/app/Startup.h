#pragma once

#include <functional>

// The road from the process entry point to the event loop and back.
namespace app {

// The start-up driver: early start-up, the platform's initialisation with the late step, the
// event loop. Any exception ends start-up through the platform's unhandled-exception handling,
// and the event loop is then not entered.
void Main();
void EarlyStartup();
void InitFileTypes();
void NewAppInstance();
void ApplicationAddMenuHandlers();
void LateStartup();
void MakeDefaultView();

// The entry point's work: runtime initialisation, Main, finalisation; returns the exit status.
int RunProgram(int argc, char** argv);

// Tests: called with each step's name as the step begins (it may throw to fail the step).
void SetStepObserver(std::function<void(const char* step)> observer);

}  // namespace app
