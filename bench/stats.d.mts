// Types of stats.mjs for the TypeScript benchmarks.
export function stats(values: number[], digits?: number): string;
