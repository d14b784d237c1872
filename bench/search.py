# String search: find over a built text (positions counted from 1, 0 if absent)
def main():
    m = 20000
    parts = []
    i = 0
    while i < m:
        parts.append("item" + str(i) + ";")
        i = i + 1
    t = "".join(parts)
    total = 0
    j = 0
    while j < 20000:
        total = total + t.find("item" + str(j * 7919 % m) + ";") + 1
        j = j + 1
    print(total)


main()
