// critical_service.h -- the provider of the host's critical-circuit
// service (host/vembra_critical.h), built on the loaded tavolib's
// Mp_Eig and Mp_Critical as mpcritical is.
#pragma once

namespace vembra::lang {

// Installs the provider; the interpreter does it when it starts.
void install_critical_service();

} // namespace vembra::lang
