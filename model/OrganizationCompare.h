#pragma once
// Whether two organisation trees show the same thing: the same nodes of each kind in the same
// order, with the same fields and rights, down to channels, alarm inputs and outputs and zones.
// Walks the nodes' own cursors, as every reader does.

class CFLXmlNode;

bool SameOrganization(CFLXmlNode* a, CFLXmlNode* b);
