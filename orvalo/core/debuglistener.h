#ifndef ORVALO_DEBUGLISTENER_H
#define ORVALO_DEBUGLISTENER_H

#include "orvalo/core/export.h"

namespace Orvalo {

class String;

//! A sink for the library's diagnostic messages.
/*!
 * The library itself sends no messages in normal operation.  A program that
 * wants them elsewhere than on the standard error stream derives from this
 * class and installs an instance with setDebugListener().
 */
class ORVALO_EXPORT DebugListener
{
public:
  //! constexpr so that the default listener is ready before any other
  //! static object can use it.
  constexpr DebugListener() = default;
  virtual ~DebugListener();

  DebugListener(const DebugListener &) = delete;
  DebugListener &operator=(const DebugListener &) = delete;

  //! Receives one message, ending in a line break.
  virtual void emitMessage(const String &msg) = 0;
};

//! The installed listener; initially one that writes to standard error.
ORVALO_EXPORT extern DebugListener *debugListener;

//! Installs \a listener (not owned); null restores the default listener.
/*!
 * Not synchronised: set it before files are opened.
 */
ORVALO_EXPORT void setDebugListener(DebugListener *listener);

} // namespace Orvalo

#endif
