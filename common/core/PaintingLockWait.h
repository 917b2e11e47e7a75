#pragma once

// While the data-files library waits for another program's lock on the results file, the
// program's windows go on painting (input waits until the operation has finished). Called once,
// before the first window is shown.
void paintWhileWaitingForLocks();
