"""Writes mono OGG Vorbis files through the libsndfile the machine already has (ctypes), so the
sound tools need no encoder package."""

import ctypes


class _SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


_SF_FORMAT_OGG = 0x200000
_SF_FORMAT_VORBIS = 0x0060
_SFM_WRITE = 0x20
_SFC_SET_VBR_ENCODING_QUALITY = 0x1300

_sndfile = ctypes.CDLL("libsndfile.so.1")
_sndfile.sf_open.restype = ctypes.c_void_p
_sndfile.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]
_sndfile.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int64]
_sndfile.sf_writef_float.restype = ctypes.c_int64
_sndfile.sf_command.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_sndfile.sf_close.argtypes = [ctypes.c_void_p]


def write_mono(path, samples, rate, quality=None):
    """Writes samples (floats in -1..1) to path; quality 0 (smallest) to 1 (best), None for
    libsndfile's default. Exits with a message when this libsndfile cannot write OGG Vorbis."""
    info = _SfInfo(0, rate, 1, _SF_FORMAT_OGG | _SF_FORMAT_VORBIS, 0, 0)
    handle = _sndfile.sf_open(str(path).encode(), _SFM_WRITE, ctypes.byref(info))
    if not handle:
        raise SystemExit("libsndfile cannot write OGG Vorbis here")
    try:
        if quality is not None:
            value = ctypes.c_double(quality)
            _sndfile.sf_command(handle, _SFC_SET_VBR_ENCODING_QUALITY, ctypes.byref(value), ctypes.sizeof(value))
        buffer = (ctypes.c_float * len(samples))(*samples)
        if _sndfile.sf_writef_float(handle, buffer, len(samples)) != len(samples):
            raise SystemExit(f"short write to {path}")
    finally:
        _sndfile.sf_close(handle)
