// SPDX-License-Identifier: MIT
// A list whose items are made when first read, for the records' texts:
// the binding hands it out inside a ReadOnlyCollection, as it handed out
// arrays before, so a host sees the same type, the same answers and the
// same refusals to change it.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Threading;

namespace Kestrova
{
    internal abstract class LazyList<T> : IList<T>
        where T : class
    {
        private readonly T?[] items;

        protected LazyList(int count)
        {
            items = new T?[count];
        }

        // Item i; called at most once per item on one thread, and possibly
        // once more on another that reads it at the same time, whose item
        // is then dropped: every reader gets the first one kept.
        protected abstract T Make(int index);

        public T this[int index]
        {
            get
            {
                if ((uint)index >= (uint)items.Length)
                    throw new ArgumentOutOfRangeException(nameof(index));
                T? item = Volatile.Read(ref items[index]);
                if (item != null)
                    return item;
                T made = Make(index);
                // The empty string is one string already, and most texts are empty.
                if (made is string text && text.Length == 0)
                    return made;
                return Interlocked.CompareExchange(ref items[index], made, null) ?? made;
            }
            set { throw ReadOnly(); }
        }

        public int Count
        {
            get { return items.Length; }
        }

        public bool IsReadOnly
        {
            get { return true; }
        }

        public int IndexOf(T item)
        {
            var comparer = EqualityComparer<T>.Default;
            for (int i = 0; i < items.Length; i++)
                if (comparer.Equals(this[i], item))
                    return i;
            return -1;
        }

        public bool Contains(T item)
        {
            return IndexOf(item) >= 0;
        }

        public void CopyTo(T[] array, int arrayIndex)
        {
            if (array == null)
                throw new ArgumentNullException(nameof(array));
            if (arrayIndex < 0)
                throw new ArgumentOutOfRangeException(nameof(arrayIndex));
            if (array.Length - arrayIndex < items.Length)
                throw new ArgumentException("the array has too few elements after arrayIndex", nameof(array));
            for (int i = 0; i < items.Length; i++)
                array[arrayIndex + i] = this[i];
        }

        public IEnumerator<T> GetEnumerator()
        {
            for (int i = 0; i < items.Length; i++)
                yield return this[i];
        }

        IEnumerator IEnumerable.GetEnumerator()
        {
            return GetEnumerator();
        }

        public void Add(T item)
        {
            throw ReadOnly();
        }

        public void Clear()
        {
            throw ReadOnly();
        }

        public void Insert(int index, T item)
        {
            throw ReadOnly();
        }

        public bool Remove(T item)
        {
            throw ReadOnly();
        }

        public void RemoveAt(int index)
        {
            throw ReadOnly();
        }

        private static NotSupportedException ReadOnly()
        {
            return new NotSupportedException("the collection is read-only");
        }
    }
}
