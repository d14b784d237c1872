# Integer loop arithmetic: the sum of i * 2 % 7
def main():
    s = 0
    i = 0
    while i < 5000000:
        s = s + i * 2 % 7
        i = i + 1
    print(s)


main()
