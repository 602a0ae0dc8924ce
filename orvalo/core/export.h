#ifndef ORVALO_EXPORT_H
#define ORVALO_EXPORT_H

//! \def ORVALO_EXPORT
//! The shared libraries are built with hidden visibility; only what carries
//! this mark is part of the public interface.
#if defined(_WIN32) || defined(__CYGWIN__)
#ifdef ORVALO_BUILDING_LIBRARY
#define ORVALO_EXPORT __declspec(dllexport)
#else
#define ORVALO_EXPORT __declspec(dllimport)
#endif
#else
#define ORVALO_EXPORT __attribute__((visibility("default")))
#endif

#endif
