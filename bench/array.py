# Array: fill by appending, then sum by index reads
def main():
    n = 500000
    a = []
    i = 0
    while i < n:
        a.append(i)
        i = i + 1
    s = 0
    i = 0
    while i < n:
        s = s + a[i]
        i = i + 1
    print(s)


main()
