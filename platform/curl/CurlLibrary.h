#pragma once

namespace platform::curl {

// Sets libcurl up for the whole process, once; later calls, from any thread, report the outcome
// of the first. The library is never released: the SMTP and HTTP layers share it.
bool InitialiseLibrary();

// How many times this process set the library up (0 or 1), for the tests.
int LibraryInitialisations();

}  // namespace platform::curl
