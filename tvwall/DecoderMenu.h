#pragma once
// The device tree's decoder commands (32883..32888): plans started and stopped, manual windows
// stopped, a window's channel stopped, and the single and multi window layouts, each as one
// message to the decoder.

#include <string>

#include "win/Types.h"

class CDecoderPlanStore;
class CFLDevice;
class ICorvex;

// The decoder is the command's NVD device (for 32886 and 32887 the channel's parent, channel its
// number); planPath its plan file. Nothing is sent for another device type; "Stop plan" first
// writes the plan file. 0 when a message went out, -1 otherwise.
int RunDecoderMenuCommand(ICorvex* corvex, CDecoderPlanStore& store, const std::string& planPath, UINT command,
                          const CFLDevice& decoder, int channel);
