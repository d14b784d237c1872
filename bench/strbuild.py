# String building: append "ab" four million times.  Python strings are immutable
# and s = s + "ab" copies the whole string once the allocator cannot grow it
# in place, so the pieces are collected and joined, the linear idiom.
def main():
    parts = []
    i = 0
    while i < 4000000:
        parts.append("ab")
        i = i + 1
    s = "".join(parts)
    print(len(s))


main()
