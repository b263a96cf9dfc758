package xyz.veridune.tindlebox.core.api;

import androidx.annotation.AnyThread;
import androidx.annotation.NonNull;
import xyz.veridune.tindlebox.core.NativeCore;

/**
 * Where an app gets the library's {@link Tindlebox}: once, where it wires its objects together,
 * passing it on to the code that uses it (which its tests give a fake instead).
 */
public final class TindleboxFactory {
  private TindleboxFactory() {}

  /**
   * The library's implementation, over the native core. Every call returns the same object: the
   * library holds one unlocked vault per process, whichever reference calls it. The first call
   * loads the native library (see {@link NativeCore} for how, and for the {@link
   * UnsatisfiedLinkError} of a platform without one). Quick after the first call.
   *
   * @return the implementation
   * @throws UnsatisfiedLinkError when the native library cannot be loaded (first call only; later
   *     calls then throw {@link NoClassDefFoundError})
   */
  @AnyThread
  @NonNull
  public static Tindlebox get() {
    try {
      // NativeCore's initialisation loads the library; it runs once, on the first call.
      Class.forName(NativeCore.class.getName(), true, NativeCore.class.getClassLoader());
    } catch (ClassNotFoundException e) {
      throw new AssertionError(e);
    }
    return NativeTindlebox.INSTANCE;
  }
}
