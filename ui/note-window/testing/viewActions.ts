// Helpers for driving the note window view in tests.
import { act, fireEvent, screen } from '@testing-library/react';
import { vi } from 'vitest';

// Lets pending promises and module loads finish without moving the fake clock.
export async function settle() {
  await act(async () => {
    for (let i = 0; i < 5; i++) await new Promise((resolve) => setImmediate(resolve));
  });
}

export async function advance(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
  await settle();
}

export const editor = () => document.querySelector<HTMLDivElement>('.editor')!;
export const button = (title: string) => screen.getByTitle(title);

export async function type(html: string) {
  await act(async () => {
    editor().innerHTML = html;
    fireEvent.input(editor());
  });
}

export async function click(element: Element) {
  await act(async () => {
    fireEvent.click(element);
  });
  await settle();
}

