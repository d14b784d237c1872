# CStruct: signed integer fields written and read at byte offsets of a record
import struct


def main():
    r = bytearray(64)
    s = 0
    i = 0
    while i < 800000:
        struct.pack_into("<i", r, i % 16 * 4, i * 7 - 500000)
        s = s + struct.unpack_from("<i", r, (i + 5) % 16 * 4)[0]
        i = i + 1
    print(s)


main()
