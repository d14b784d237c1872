# Methods: a 2-D point whose methods read and write its two fields
class Point:
    def __init__(self, ax, ay):
        self.x = ax
        self.y = ay

    def move(self, dx, dy):
        self.x = self.x + dx
        self.y = self.y + dy

    def dot(self, px, py):
        return self.x * px + self.y * py


def main():
    p = Point(1, 2)
    s = 0
    i = 0
    while i < 1000000:
        p.move(i % 3, i % 5)
        s = s + p.dot(i % 7, 3) % 1000
        i = i + 1
    print(s)


main()
