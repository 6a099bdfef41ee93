// @vitest-environment node
// What the page ships must never pull in test support, tools or benches, which would then be bundled
// or fail the build; and the account modules stay free of import cycles.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

import { expect, it } from 'vitest';

const UI = fileURLToPath(new URL('..', import.meta.url));
const { dependencies } = JSON.parse(readFileSync(join(UI, 'package.json'), 'utf8')) as {
  dependencies: Record<string, string>;
};

// Static imports (type-only ones too), re-exports and dynamic imports with a literal path.
const IMPORT = /\b(?:import|export)\s+(?:[\w*{}\s,$]*?\bfrom\s*)?['"]([^'"]+)['"]|\bimport\(\s*['"]([^'"]+)['"]\s*\)/g;

const name = (path: string) => relative(UI, path).split(sep).join('/');

function specifiers(file: string): string[] {
  if (file.endsWith('.css')) return [];
  return [...readFileSync(file, 'utf8').matchAll(IMPORT)].map((match) => (match[1] ?? match[2])!);
}

// As Vite resolves a path: as written, or with .ts, .tsx or an index module added.
function resolveLocal(from: string, specifier: string): string | undefined {
  const base = specifier.startsWith('/') ? join(UI, specifier) : resolve(dirname(from), specifier);
  const candidates = [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')];
  return candidates.find((path) => existsSync(path) && statSync(path).isFile());
}

// Why a file is not production code, or undefined when it is.
function notProduction(path: string): string | undefined {
  const at = name(path);
  if (at.startsWith('../')) return 'outside ui/ (tools, benches and tests live there)';
  const folders = at.split('/').slice(0, -1);
  if (folders.includes('node_modules')) return 'inside node_modules by a relative path';
  if (folders.includes('testing')) return 'test support (a testing/ folder)';
  if (/\.(test|bench|timing)\.[cm]?[jt]sx?$/.test(at)) return 'a test, bench or timing file';
  return undefined;
}

const isDependency = (specifier: string) =>
  Object.keys(dependencies).some((dependency) => specifier === dependency || specifier.startsWith(`${dependency}/`));

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === 'node_modules' ? [] : sourceFiles(path);
    return /\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

function importProblems(file: string, specifier: string): string[] {
  const at = `${name(file)} imports '${specifier}'`;
  if (!specifier.startsWith('.') && !specifier.startsWith('/')) {
    return isDependency(specifier) ? [] : [`${at}: not a declared dependency`];
  }
  const target = resolveLocal(file, specifier);
  if (!target) return [`${at}: no such module`];
  const why = notProduction(target);
  return why ? [`${at}: ${why}`] : [];
}

it('the page reaches only production modules and declared dependencies', () => {
  const html = readFileSync(join(UI, 'index.html'), 'utf8');
  const entries = [...html.matchAll(/<script\b[^>]*\btype="module"[^>]*\bsrc="([^"]+)"/g)].map((match) =>
    join(UI, match[1]!),
  );
  expect(entries.map(name)).toContain('shell/main.ts');
  const problems: string[] = [];
  const reached = new Set(entries);
  // The set grows while it is walked; for...of visits what is added on the way.
  for (const file of reached) {
    for (const specifier of specifiers(file)) {
      const found = importProblems(file, specifier);
      problems.push(...found);
      const target = specifier.startsWith('.') ? resolveLocal(file, specifier) : undefined;
      if (found.length === 0 && target) reached.add(target);
    }
  }
  expect(problems).toEqual([]);
  expect(reached.size).toBeGreaterThan(entries.length);
});

it('no production module of ui/ imports test support, tools or benches', () => {
  const production = sourceFiles(UI).filter((file) => !notProduction(file) && !file.endsWith('.config.ts'));
  const problems = production.flatMap((file) =>
    specifiers(file)
      .filter((specifier) => specifier.startsWith('.'))
      .flatMap((specifier) => importProblems(file, specifier)),
  );
  expect(problems).toEqual([]);
});

it('no import cycle in ui/account', () => {
  const account = join(UI, 'account');
  const cycles: string[] = [];
  const done = new Set<string>();
  const visit = (file: string, path: string[]) => {
    if (path.includes(file)) {
      cycles.push([...path.slice(path.indexOf(file)), file].map(name).join(' -> '));
      return;
    }
    if (done.has(file)) return;
    for (const specifier of specifiers(file)) {
      const target = specifier.startsWith('.') ? resolveLocal(file, specifier) : undefined;
      if (target?.startsWith(account + sep)) visit(target, [...path, file]);
    }
    done.add(file);
  };
  for (const file of sourceFiles(account)) visit(file, []);
  expect(cycles).toEqual([]);
});
