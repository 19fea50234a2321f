#pragma once
// The message bar's dialog template (117): a captionless pop-up the bar fills with its rich edit.

void RegisterMsgBarResources();
