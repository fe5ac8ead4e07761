// One pass over the calling thread's waiting window messages, so that windows stay
// responsive while the setup program waits for something.
#pragma once

void YieldToMessageLoop();
