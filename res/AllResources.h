#pragma once
// Every family's templates at once, for the tours and checks that look at all of them; the program
// registers each family when its window is first made.

void RegisterEveryResource();
