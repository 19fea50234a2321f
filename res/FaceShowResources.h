#pragma once
// The face-detection view's templates: the captioned strip (308) and its borderless picture
// window (309). Both make their controls themselves.

void RegisterFaceShowResources();
