// The Dovecot helpers of the mail session tests serve these tests too.
#include "mail/DovecotPeer.cpp"
