#pragma once
// The application context: the one owner of the device-logic interface and of the hidden event
// window through which every device event reaches the GUI thread.

#include "MsgWnd.h"
#include "corvex/Corvex.h"

class CCoreContext {
public:
    CCoreContext();
    virtual ~CCoreContext();
    CCoreContext(const CCoreContext&) = delete;
    CCoreContext& operator=(const CCoreContext&) = delete;

    // Hands the record to the device-logic library when it exists; dropped otherwise. Always 0.
    int PostLogicCommand(const LogicCommand& record);

    ICorvex* corvex = nullptr;
    CMsgWnd msgWnd;
};

// Created on first use; the start-up creates it before any worker thread runs.
CCoreContext* GetCoreContext();
// Destroys the context at program exit.
void ReleaseCoreContext();

// Producers of event records; each copies its record into the event window's queue and returns
// at once, on the calling thread.
int CorvexEventCallback(LogicCommand* record, void* user);
// The alarm engine's notices; see BuildAlarmEngineRecord for what item is.
int AlarmEngineNotify(int code, const void* item, int value);
// The 1524 notice of the task runner and the record-plan service.
void QueueRunnerNotice(int kind, int first, int second, const char* text);
