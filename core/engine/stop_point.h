// Named steps of the mail road at which a test may have the program end as a
// kill would (VINDALEX_TEST_STOP="<step>" or "<step>#<n>" for its n-th
// time), to show that a restart finishes the work: no request lost, none
// answered twice. Without the variable it does nothing.
#pragma once

void StopForTestIfAsked(const char* step);
