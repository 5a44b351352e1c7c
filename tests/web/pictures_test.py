"""The web build's pictures against the native program's: the batch renderer's road compiled
for node with the page's compiler and mathematics renders each case on one thread, and each
Targa file must be the native bokal-render's, byte for byte.
Usage: pictures_test.py NATIVE-BOKAL-RENDER NODE-RENDERER.js SINCOS-TABLE"""
import concurrent.futures
import math
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

# The pinned and reference cases.
CASES = [
    '--vessel 1', '--vessel 2', '--vessel 3', '--vessel 4', '--vessel 4 --facets 6',
    '--liquid-preset 1', '--vessel 2 --liquid-preset 2', '--liquid-preset 4',
    '--vessel 1 --liquid-preset 4 --alfa 60', '--alfa 30', '--vessel 2 --alfa 5',
    '--vessel 2 --alfa 90', '--vessel 1 --alfa 0', '--light 100,200,-300,1.5',
    '--vessel 2 --light -150,200,-120,0.8', '--vessel 4 --light 300,50,100,2',
    '--glass 1.7,0.01,0.1,0.2,0.3,0.8,20,0.9,0.8,0.7',
    '--vessel 1 --liquid 1.2,0.05,0.1,0.5,0.2,0.7,5,0.2,0.9,0.3',
    '--vessel 4 --facets 3 --alfa -5', '--vessel 4 --facets 7 --alfa 33',
    '--vessel 2 --scale 2', '--vessel 1 --mode 110', '--vessel 3 --mode 111',
]
# Every facet count.
CASES += [f'--vessel 4 --facets {n}' for n in range(3, 128)]
# A sweep of the camera's angles, every 2.5 degrees, on the four vessels in turn.
CASES += [f'--vessel {1 + i % 4} --alfa {i * 2.5:g}' for i in range(37)]


def table_angles(table):
    """The camera angles of up to three decimals whose sine or cosine the page takes from the
    table of glibc's results, as the program computes the elevation from the degrees."""
    with open(table) as f:
        arguments = {int(x, 16) for x in re.findall(r'\{0x([0-9a-f]{16}), 0x', f.read())}
    bits = lambda v: struct.unpack('<Q', struct.pack('<d', v))[0]
    return [k for k in range(90001)
            if bits(float(f'{k // 1000}.{k % 1000:03d}') * math.pi / 180) in arguments]


def random_cases(rng, count):
    cases = []
    for _ in range(count):
        case = f'--vessel {rng.randint(1, 4)} --alfa {rng.uniform(-5, 95):.3f}'
        if rng.random() < 0.5:
            case += f' --facets {rng.randint(3, 40)}'
        if rng.random() < 0.3:
            case += f' --liquid-preset {rng.randint(1, 4)}'
        if rng.random() < 0.3:
            case += (f' --light {rng.randint(-300, 300)},{rng.randint(0, 300)},'
                     f'{rng.randint(-300, 300)},{rng.uniform(0.5, 2):.2f}')
        cases.append(case)
    return cases


def main(native, node_renderer, table):
    rng = random.Random(23)
    # Every fifth angle that takes glibc's results from the table, on the four vessels in turn.
    angles = table_angles(table)[::5]
    cases = CASES + [f'--vessel {1 + i % 4} --alfa {k // 1000}.{k % 1000:03d}'
                     for i, k in enumerate(angles)]
    cases += random_cases(rng, 40)
    processes = max(1, min(4, os.cpu_count() or 1))
    with tempfile.TemporaryDirectory() as d:
        # Each process of node in a folder of its own: a rendering removes the temporary files
        # of others in its folder that no lock holds, and node's file locks lock nothing.
        for p in range(processes):
            os.makedirs(f'{d}/web/{p}')
        os.mkdir(f'{d}/native')
        lines = [f'{c} -o {d}/web/{i % processes}/{i}.tga' for i, c in enumerate(cases)]

        def web(p):
            subprocess.run(['node', node_renderer], input='\n'.join(lines[p::processes]) + '\n',
                           text=True, check=True, timeout=600)

        def native_one(i):
            subprocess.run([native, *cases[i].split(), '--threads', '1', '--quiet', '-o',
                            f'{d}/native/{i}.tga'], check=True, timeout=120)

        with concurrent.futures.ThreadPoolExecutor(max(2, os.cpu_count() or 1)) as pool:
            jobs = [pool.submit(web, p) for p in range(processes)]
            jobs += [pool.submit(native_one, i) for i in range(len(cases))]
            for j in jobs:
                j.result()
        differ = []
        for i, case in enumerate(cases):
            with open(f'{d}/web/{i % processes}/{i}.tga', 'rb') as w, \
                    open(f'{d}/native/{i}.tga', 'rb') as n:
                if w.read() != n.read():
                    differ.append(case)
    print(f'{len(cases)} cases ({len(angles)} angles from the table), {len(differ)} differ')
    if differ:
        print(f'FAIL: the page\'s pictures differ from the native ones: {differ}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:4]))
