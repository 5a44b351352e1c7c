"""The web build's pictures against the native program's: the batch renderer's road compiled
for node with the page's compiler and mathematics renders each case on one thread, and each
Targa file must be the native bokal-render's, byte for byte.
Usage: pictures_test.py NATIVE-BOKAL-RENDER NODE-RENDERER.js"""
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

# The pinned and reference cases, then every facet count, then random parameter sets.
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
] + [f'--vessel 4 --facets {n}' for n in range(3, 128)]
rng = random.Random(23)
for _ in range(40):
    case = f'--vessel {rng.randint(1, 4)} --alfa {rng.uniform(-5, 95):.1f}'
    if rng.random() < 0.5:
        case += f' --facets {rng.randint(3, 40)}'
    if rng.random() < 0.3:
        case += f' --liquid-preset {rng.randint(1, 4)}'
    if rng.random() < 0.3:
        case += (f' --light {rng.randint(-300, 300)},{rng.randint(0, 300)},'
                 f'{rng.randint(-300, 300)},{rng.uniform(0.5, 2):.2f}')
    CASES.append(case)

# Where glibc's sin or cos is not the correctly rounded result (an error of a hair over half
# a unit in the last place), which the page computes: the picture differs in a few bytes.
BATCH = 40
KNOWN = {'--vessel 4 --facets 40'}


def main(native, node_renderer):
    with tempfile.TemporaryDirectory() as d:
        # Each process of node in a folder of its own: a rendering removes the temporary files
        # of others in its folder that no lock holds, and node's file locks lock nothing.
        for b in range(0, len(CASES), BATCH):
            os.makedirs(f'{d}/web/{b}')
        os.mkdir(f'{d}/native')
        lines = [f'{c} -o {d}/web/{i - i % BATCH}/{i}.tga' for i, c in enumerate(CASES)]
        # A process renders a batch: the heap's address space grows with each rendering.
        def web(b):
            subprocess.run(['node', node_renderer], input='\n'.join(lines[b:b + BATCH]) + '\n',
                           text=True, check=True, timeout=600)

        def native_one(i):
            subprocess.run([native, *CASES[i].split(), '--threads', '1', '--quiet', '-o',
                            f'{d}/native/{i}.tga'], check=True, timeout=120)

        with concurrent.futures.ThreadPoolExecutor(max(2, os.cpu_count() or 1)) as pool:
            jobs = [pool.submit(web, b) for b in range(0, len(lines), BATCH)]
            jobs += [pool.submit(native_one, i) for i in range(len(CASES))]
            for j in jobs:
                j.result()
        differ = []
        for i, case in enumerate(CASES):
            with open(f'{d}/web/{i - i % BATCH}/{i}.tga', 'rb') as w, open(f'{d}/native/{i}.tga', 'rb') as n:
                if w.read() != n.read():
                    differ.append(case)
    unexpected = [c for c in differ if c not in KNOWN]
    gone = sorted(KNOWN - set(differ))
    print(f'{len(CASES)} cases, {len(differ)} differ: {differ}')
    if unexpected or gone:
        print(f'FAIL: differ unexpectedly: {unexpected}; known differences gone: {gone}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:3]))
