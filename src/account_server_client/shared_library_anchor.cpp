// libaccount_server_client.so is made of the asc_core archive taken whole; CMake needs
// the shared library target to have a source of its own, and this is it.
